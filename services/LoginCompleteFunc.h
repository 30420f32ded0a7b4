#pragma once
#include <functional>
#include <string>

// The outcome of a store login: true with the store's user id, nickname and access token, or false with
// three empty texts (a failed login or an account switch).
using LoginCompleteFunc =
    std::function<void(bool result, const std::string& uid, const std::string& uname, const std::string& paramStr)>;
