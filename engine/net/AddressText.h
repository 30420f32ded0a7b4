#pragma once
// Addresses as they may be written to the log or into an error: every log line and error text that names an
// address (a remote root, a download, a page opened in the browser, a backend file) goes through here.
#include <string>
#include <string_view>

namespace engine {

// `address` without its user information ("user:password@"), query and fragment, control characters escaped
// and cut as outside text (LogText.h): "https://user:secret@host:8443/a/b?token=x#top" gives
// "https://host:8443/a/b". A text without "://" loses its query, its fragment and everything up to its last "@":
// "user:secret@host/a?token=x" gives "host/a", and a folder path such as "/home/player/content" stays.
std::string AddressForLog(std::string_view address);

}  // namespace engine
