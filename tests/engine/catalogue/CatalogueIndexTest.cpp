/*
 * Feeds index text straight to the parser and file names to the path check, with no files or
 * running catalogue involved. A good document is compared field by field, and each bad one must be
 * refused with an error that names the source and the spot at fault.
 */
#include "engine/catalogue/CatalogueIndex.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(CatalogueIndex, ReadsEntriesWithTheirKindFileLabelsSizeAndDigest) {
    CatalogueIndexDocument doc;
    std::string error;
    ASSERT_TRUE(ParseCatalogueIndex(R"({"catalogues": ["more/catalogue.json"], "entries": [
        {"address": "hybridclr/manifest", "kind": "text", "file": "hybridclr/manifest.json", "labels": ["a", ""],
         "size": 12, "sha256": "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
        {"address": "Persistent", "kind": "scene", "file": "scenes/Persistent.json"}]})",
                                    "local:catalogue.json", doc, error))
        << error;
    EXPECT_EQ(doc.catalogues, std::vector<std::string>{"more/catalogue.json"});
    ASSERT_EQ(doc.entries.size(), 2u);
    EXPECT_EQ(doc.entries[0].address, "hybridclr/manifest");
    EXPECT_EQ(doc.entries[0].kind, CatalogueAssetKind::Text);
    // An empty label is accepted and kept in its place.
    EXPECT_EQ(doc.entries[0].labels, (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(doc.entries[0].size, 12);
    // The document gives this digest in capitals; the parser turns it into lower case.
    EXPECT_EQ(doc.entries[0].sha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(doc.entries[1].kind, CatalogueAssetKind::Scene);
    // The second entry leaves out labels, size and digest, so a document is valid without them.
    EXPECT_FALSE(doc.entries[1].size);
}

TEST(CatalogueIndex, RefusesMalformedDocumentsNamingTheField) {
    // Wraps entry text in an otherwise valid index. Together with `ok`, which holds a valid
    // address and kind, it lets a case break one thing at a time; the last case closes the first
    // entry itself and opens a second with the same address.
    auto entries = [](const std::string& entry) { return R"({"entries": [)" + entry + "]}"; };
    const std::string ok = R"("address": "a", "kind": "text")";
    struct Case {
        std::string text;
        const char* fragment;
    } cases[] = {
        {"{", "line 1, column 2: syntax error"},
        {R"({"entries": [], "entries": []})", "the key \"entries\" is repeated in one object"},
        {"[]", "the index must be a JSON object"},
        {"{}", "entries: must be an array"},
        {R"({"entries": [], "extra": 1})", "extra: unknown member"},
        {R"({"catalogues": ["../up.json"], "entries": []})", "catalogues[0]: must be a safe relative file"},
        {entries("1"), "entries[0]: must be an object"},
        {entries(R"({"kind": "text", "file": "f"})"), "entries[0]: has no address"},
        {entries(R"({"address": "", "kind": "text", "file": "f"})"), "entries[0].address: must be a non-empty"},
        {entries(R"({"address": "a", "file": "f"})"), "entries[0]: has no kind"},
        {entries(R"({"address": "a", "kind": "image", "file": "f"})"), "entries[0].kind: must be \"text\""},
        {entries("{" + ok + "}"), "entries[0]: has no file"},
        {entries("{" + ok + R"(, "file": "f", "size": -1})"), "entries[0].size: must be a whole number"},
        {entries("{" + ok + R"(, "file": "f", "size": 1.5})"), "entries[0].size: must be a whole number"},
        {entries("{" + ok + R"(, "file": "f", "sha256": "abc"})"), "entries[0].sha256: must be 64 hexadecimal"},
        {entries("{" + ok + R"(, "file": "f", "labels": "x"})"), "entries[0].labels: must be an array of texts"},
        {entries("{" + ok + R"(, "file": "f", "colour": 1})"), "entries[0].colour: unknown member"},
        {entries("{" + ok + R"(, "file": "f"}, {)" + ok + R"(, "file": "g"})"),
         "entries[1]: the address 'a' is listed twice"},
    };
    for (const auto& c : cases) {
        CatalogueIndexDocument doc;
        std::string error;
        EXPECT_FALSE(ParseCatalogueIndex(c.text, "local:catalogue.json", doc, error)) << c.text;
        // The fragment is joined to the source name before the search, so the place of the fault
        // must follow the source directly. The fragments are shortened, and the rest of the
        // message is free to change.
        EXPECT_NE(error.find(std::string("local:catalogue.json: ") + c.fragment), std::string::npos)
            << c.text << " gave: " << error;
    }
}

TEST(CatalogueIndex, FilesMustStayInsideTheRoot) {
    // Names are relative, with forward slashes between parts; letters outside ASCII are accepted.
    for (const char* good : {"a", "scenes/Persistent.json", "hybridclr/Assembly-Logic.dll.bytes", "a+b@c_d-e.f",
                             "数据/卡.json"})
        EXPECT_TRUE(IsSafeRelativeFile(good)) << good;
    // A part may not be empty, "." or "..", so "a/" fails for its empty last part and "a/../../b"
    // for climbing. Backslash, colon, space, line break, tilde and question mark are refused too.
    for (const char* bad : {"", "/etc/passwd", "../secret", "a/../../b", "a//b", "a/./b", ".", "a/", "a\\b",
                            "C:x", "a b", "a\nb", "~/x", "a?b"})
        EXPECT_FALSE(IsSafeRelativeFile(bad)) << bad;
}

}  // namespace
}  // namespace engine
