#pragma once
// Addresses as they may be written to the log or into an error: every log line and error text that names an
// address (a remote root, a download, a page opened in the browser, a backend file) goes through here.
#include <string>
#include <string_view>

namespace engine {

// `address` without its user information ("user:password@"), query and fragment, control characters escaped:
// "https://user:secret@host:8443/a/b?token=x#top" gives "https://host:8443/a/b". A text without "://" (a folder)
// keeps everything but its control characters.
std::string AddressForLog(std::string_view address);

}  // namespace engine
