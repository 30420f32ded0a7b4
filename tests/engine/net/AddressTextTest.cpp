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
        {"HTTPS//user:secret@host/", "host/"},         // a scheme misspelt: no "://" to tell where user information ends
        {"/home/a@b/content", "b/content"},           // so a folder's "@" is taken for the end of user information
    };
    for (const auto& c : cases) EXPECT_EQ(AddressForLog(c.address), c.shown) << c.address;
    const std::string longPath = "https://host/" + std::string(5000, 'p');
    EXPECT_EQ(AddressForLog(longPath).size(), MaxLoggedOutsideBytes + std::string(" [... 2973 more bytes]").size());
}

using RemoteRootLog = tilecards_test::CatalogueTest;

// The remote root's warning names the root, but neither its password nor its query, whatever the root's shape.
TEST_F(RemoteRootLog, AnUnreachableRemoteRootIsLoggedWithoutItsCredentials) {
    WriteIndex(local, {});
    const std::string closed = testsupport::ClosedLoopbackAddress();  // http://127.0.0.1:PORT
    const std::string hostPort = closed.substr(7);
    struct Case {
        std::string root;
        std::string shown;  // as the warning names it
    } cases[] = {
        {"http://player:hunter2@" + hostPort + "/root?key=k3y", closed + "/root"},
        {"HTTP://player:hunter2@" + hostPort + "/root?key=k3y", "HTTP://" + hostPort + "/root"},  // not a folder
        {"player:hunter2@" + hostPort + "/root?key=k3y", hostPort + "/root"},  // no scheme: a folder
    };
    for (const auto& c : cases) {
        log->Clear();
        Configure(c.root);
        Initialize();
        EXPECT_TRUE(log->Contains("Catalogue: the index of " + c.shown + " cannot be read")) << c.root;
        for (const char* secret : {"hunter2", "player:", "k3y"})
            EXPECT_FALSE(log->Contains(secret)) << c.root << " shows " << secret;
    }
}

}  // namespace
}  // namespace engine
