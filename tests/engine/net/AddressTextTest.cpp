#include "engine/net/AddressText.h"

#include <gtest/gtest.h>

#include "engine/core/LogText.h"
#include "tests/engine/catalogue/CatalogueFixture.h"
#include "tests/support/Loopback.h"

namespace engine {
namespace {

TEST(AddressText, DropsUserInformationQueryAndFragment) {
    struct Case {
        const char* address;
        const char* shown;
    } cases[] = {
        {"https://user:secret@host:8443/a/b?token=x#top", "https://host:8443/a/b"},
        {"http://user@host/", "http://host/"},
        {"http://a@b@host/p", "http://host/p"},                   // the last @ of the authority ends it
        {"https://host/path@with-at?x=1", "https://host/path@with-at"},  // an @ in the path stays
        {"https://host?token=x", "https://host"},
        {"https://host#frag", "https://host"},
        {"/home/player/content", "/home/player/content"},
        {"http://host/\nnext", "http://host/\\nnext"},
        // The scheme in any letter case.
        {"HTTP://user:secret@host/root?token=x", "HTTP://host/root"},
        // Without "://" the same parts go: a root without a scheme, links of other kinds.
        {"user:secret@host/root?token=x#f", "host/root"},
        {"host:8080/root?key=k", "host:8080/root"},
        {"mailto:someone@example.org?subject=s", "example.org"},
        {"ftp:listing?token=x", "ftp:listing"},
        {"/home/a@b/content", "/home/a@b/content"},  // an @ after the first "/" is part of a folder's path
    };
    for (const auto& c : cases) EXPECT_EQ(AddressForLog(c.address), c.shown) << c.address;
    const std::string longPath = "https://host/" + std::string(5000, 'p');
    EXPECT_EQ(AddressForLog(longPath).size(), MaxLoggedOutsideBytes + std::string(" [... 2973 more bytes]").size());
}

using RemoteRootLog = tilecards_test::CatalogueTest;

// The remote root's warning names the root, but neither its password nor its query.
TEST_F(RemoteRootLog, AnUnreachableRemoteRootIsLoggedWithoutItsCredentials) {
    WriteIndex(local, {});
    std::string closed = testsupport::ClosedLoopbackAddress();  // http://127.0.0.1:PORT
    Configure("http://player:hunter2@" + closed.substr(7) + "/root?key=k3y");
    Initialize();
    EXPECT_TRUE(log->Contains("Catalogue: the index of " + closed + "/root cannot be read"));
    EXPECT_FALSE(log->Contains("hunter2"));
    EXPECT_FALSE(log->Contains("player:"));
    EXPECT_FALSE(log->Contains("k3y"));
}

}  // namespace
}  // namespace engine
