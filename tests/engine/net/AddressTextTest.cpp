#include "engine/net/AddressText.h"

#include <gtest/gtest.h>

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
    };
    for (const auto& c : cases) EXPECT_EQ(AddressForLog(c.address), c.shown) << c.address;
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
