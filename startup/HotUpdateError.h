#pragma once
// An error raised inside the loader's payload step (the checks, the decipherer, the assembly load) and caught
// by the loader, which reports its full text.
#include <stdexcept>
#include <string>

#include "engine/core/LogText.h"

class HotUpdateError : public std::runtime_error {
public:
    // `kind` names the error ("InvalidDataError", "BadImageFormatError", "CipherError", "AssemblyLoadError");
    // `where` names the operation that raised it.
    HotUpdateError(std::string kind, const std::string& message, std::string where)
        : std::runtime_error(message), kind(std::move(kind)), where(std::move(where)) {}

    const std::string& Kind() const { return kind; }
    const std::string& Where() const { return where; }
    // "<kind>: <message>\n   at <where>"; the message may quote outside text, so it is escaped and cut.
    std::string FullReport() const { return kind + ": " + engine::OutsideText(what()) + "\n   at " + where; }

private:
    std::string kind;
    std::string where;
};
