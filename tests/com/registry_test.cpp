/*
 * Checks the registry on two levels: RegistryTree, a tree of keys and values in memory with a text
 * form, and Registry, which keeps such a tree in a file. The tree tests cover names, path rules
 * and the strict parsing of the text. The file tests create a TempRegistry before a default
 * Registry, which then works on the temporary path. They check that edits are written whole or not
 * at all, that damaged text is refused, and that several threads can write and read at once.
 * Failures arrive as thrown Errors, which StatusOf turns into codes.
 */
#include "com/registry/registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "com/core/error.h"
#include "temp_registry.h"

using namespace com;

namespace {

// S_OK means that f returned normally; exceptions other than Error are not caught here.
HRESULT StatusOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.hr();
    }
    return S_OK;
}

TEST(RegistryTree, KeysAndValuesWithCaseInsensitiveNames) {
    RegistryTree t;
    // Creates the missing keys along the path. The empty name stands for the key's default value.
    t.SetValue("CLSID\\{AB}\\InprocServer32", "", std::string("/lib/a.so"));
    t.SetValue("clsid\\{ab}\\INPROCSERVER32", "ThreadingModel", std::string("Apartment"));
    t.SetValue("CLSID\\{AB}\\MiscStatus", "Count", std::uint32_t{42});

    // One key, reached under any case; its name keeps the case it was created with.
    EXPECT_EQ(t.EnumKeys(""), std::vector<std::string>{"CLSID"});
    EXPECT_EQ(t.EnumKeys("Clsid\\{aB}"), (std::vector<std::string>{"InprocServer32", "MiscStatus"}));
    EXPECT_EQ(t.EnumValues("CLSID\\{AB}\\InprocServer32"),
              (std::vector<std::string>{"", "ThreadingModel"}));
    EXPECT_EQ(t.GetString("CLSID\\{AB}\\InprocServer32", ""), "/lib/a.so");
    EXPECT_EQ(t.GetValue("CLSID\\{AB}\\MiscStatus", "count"), RegistryValue(std::uint32_t{42}));
    // Asking for text does not convert a number: the value exists, but the result is empty.
    EXPECT_EQ(t.GetString("CLSID\\{AB}\\MiscStatus", "Count"), std::nullopt);  // a number
    EXPECT_EQ(t.GetValue("CLSID\\{AB}", ""), std::nullopt);  // keys exist without values
    EXPECT_TRUE(t.Exists("CLSID\\{AB}"));
    EXPECT_FALSE(t.Exists("CLSID\\{AC}"));

    // Writing over a value may change its type, here from number to text, but it keeps the
    // spelling it was first given.
    t.SetValue("CLSID\\{AB}\\MiscStatus", "COUNT", std::string("replaced"));
    EXPECT_EQ(t.EnumValues("CLSID\\{AB}\\MiscStatus"), std::vector<std::string>{"Count"});
    EXPECT_EQ(t.GetString("CLSID\\{AB}\\MiscStatus", "Count"), "replaced");

    EXPECT_TRUE(t.DeleteValue("CLSID\\{AB}\\InprocServer32", "threadingmodel"));
    // Deleting something that is already gone, or that sits under a missing key, returns false and
    // is no error.
    EXPECT_FALSE(t.DeleteValue("CLSID\\{AB}\\InprocServer32", "ThreadingModel"));
    EXPECT_FALSE(t.DeleteValue("No\\Such", "x"));
    EXPECT_TRUE(t.DeleteKey("clsid\\{ab}"));  // with everything under it
    EXPECT_FALSE(t.Exists("CLSID\\{AB}\\InprocServer32"));
    // Only the named key and its contents go; the parent stays even though it is now empty.
    EXPECT_TRUE(t.Exists("CLSID"));
    EXPECT_FALSE(t.DeleteKey("CLSID\\{AB}"));
}

TEST(RegistryTree, RejectsInvalidKeyPaths) {
    RegistryTree t;
    // An empty path, a separator at either end, an empty name in the middle, a control character,
    // and a name one character over the limit of 255.
    const std::string keys[] = {"", "\\CLSID", "CLSID\\", "A\\\\B", "A\nB", std::string(256, 'k')};
    for (const std::string& key : keys)
        EXPECT_EQ(StatusOf([&] { t.SetValue(key, "v", std::string("x")); }), E_INVALIDARG) << key;
    // The empty path means the root, which can be listed but not deleted.
    EXPECT_EQ(StatusOf([&] { t.DeleteKey(""); }), E_INVALIDARG);
    // A refused path must not leave its valid beginning behind, such as the A of the fourth one.
    EXPECT_TRUE(t.Empty());
    t.SetValue(std::string(255, 'k'), "", std::string("longest name allowed"));
    EXPECT_FALSE(t.Empty());
}

TEST(RegistryTree, TextRoundTripKeepsAwkwardNamesAndValues) {
    RegistryTree t;
    // Uses the characters the text format gives a meaning to, so they must be escaped or quoted to
    // survive.
    t.SetValue("Odd [key]; name", "", std::string("quote \" backslash \\ tab \t newline \n"));
    t.SetValue("Odd [key]; name\\Sub", "\x01\x7F control", std::string("\r\x1f"));
    t.SetValue("Odd [key]; name\\Sub", "=@\"", std::uint32_t{0xFFFFFFFF});
    t.SetValue("Unicode", "name", std::string("\xC3\xA9t\xC3\xA9"));
    // Neither key has a value, so the text has to record keys for their own sake.
    t.CreateKey("Empty\\Leaf");

    const std::string text = t.Serialize();
    const RegistryTree back = RegistryTree::Parse(text);
    EXPECT_TRUE(back == t);
    // Writing the parsed tree again gives the same text, so the output depends only on the
    // contents.
    EXPECT_EQ(back.Serialize(), text);
    EXPECT_TRUE(back.Exists("Empty\\Leaf"));
    // One line per item: no raw control character ends up in the file.
    for (char c : text) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);
}

TEST(RegistryTree, ReadsTheDocumentedFormat) {
    // Line ends may be CRLF or LF, and comments and blank lines are skipped. @ names the default
    // value, and dword digits are hexadecimal, so 0000002a is 42. In the last line \x41 stands for
    // A and the doubled backslash for a single one.
    const RegistryTree t = RegistryTree::Parse(
        "ORVO REGISTRY 1\r\n"
        "; written by hand\n"
        "\n"
        "[CLSID\\{X}\\InprocServer32]\n"
        "@=\"/a b/c.so\"\n"
        "\"ThreadingModel\"=\"Apartment\"\n"
        "[CLSID\\{X}\\MiscStatus]\n"
        "\"N\"=dword:0000002a\n"
        "\"Esc\"=\"\\x41\\\\\"\n");
    EXPECT_EQ(t.GetString("CLSID\\{X}\\InprocServer32", ""), "/a b/c.so");
    EXPECT_EQ(t.GetString("CLSID\\{X}\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(t.GetValue("CLSID\\{X}\\MiscStatus", "N"), RegistryValue(std::uint32_t{42}));
    EXPECT_EQ(t.GetString("CLSID\\{X}\\MiscStatus", "Esc"), "A\\");
    // Text with nothing in it counts as an empty tree and needs no header.
    EXPECT_TRUE(RegistryTree::Parse("").Empty());
}

TEST(RegistryTree, RefusesDamagedTextNamingTheLine) {
    const std::string head = "ORVO REGISTRY 1\n[K]\n";
    const std::pair<std::string, std::string> cases[] = {
        {"some other file\n", "line 1"},
        {"ORVO REGISTRY 2\n", "line 1"},
        {"ORVO REGISTRY 1\n@=\"x\"\n", "line 2"},   // value before any key
        {head + "[K\n", "line 3"},                   // unclosed key
        {head + "[]\n", "line 3"},
        {head + "[A\\\\B]\n", "line 3"},             // empty key name
        {head + "@=\"x\n", "line 3"},                // unterminated text
        {head + "@=\"\\q\"\n", "line 3"},            // unknown escape
        {head + "@=\"\\x4\"\n", "line 3"},
        {head + "@=\"a\tb\"\n", "line 3"},           // raw control character
        {head + "@=dword:2a\n", "line 3"},           // a dword has 8 digits
        {head + "@=dword:0000002g\n", "line 3"},
        {head + "@=\"x\" junk\n", "line 3"},
        {head + "\"v\"\n", "line 3"},                // no '='
        {head + "@=\"x\"\n@=\"y\"\n", "line 4"},     // the same value twice
        {head + "\"A\"=\"x\"\n\"a\"=\"y\"\n", "line 4"},
        {head + "garbage\n", "line 3"},
    };
    for (const auto& [text, line] : cases) {
        try {
            RegistryTree::Parse(text, "/x/registry");
            ADD_FAILURE() << "accepted: " << text;
        } catch (const Error& e) {
            EXPECT_EQ(e.hr(), REGDB_E_READREGDB) << text;
            EXPECT_NE(e.description().find("/x/registry"), std::string::npos) << e.description();
            EXPECT_NE(e.description().find(line), std::string::npos) << e.description();
        }
    }
}

TEST(RegistryPath, EnvironmentDecidesWhereTheFileLives) {
    // A null pointer means that the variable is unset, which is kept apart from one that is set to
    // an empty string.
    struct Case {
        const char* registry;
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // ORVO_REGISTRY is used as it stands if it is not empty. Next comes XDG_DATA_HOME, skipped
    // when empty or relative, and last the folder under HOME.
    const Case cases[] = {
        {"/r/file", "/x", "/h", "/r/file"},
        {"", "/x", "/h", "/x/orvo/registry"},
        {nullptr, "/x", "/h", "/x/orvo/registry"},
        {nullptr, "", "/h", "/h/.local/share/orvo/registry"},
        {nullptr, "relative", "/h", "/h/.local/share/orvo/registry"},
        {nullptr, nullptr, "/h", "/h/.local/share/orvo/registry"},
    };
    const char* names[] = {"ORVO_REGISTRY", "XDG_DATA_HOME", "HOME"};
    // The environment belongs to the whole process, so later tests need it back; an empty optional
    // records that a variable was unset.
    std::optional<std::string> saved[3];
    for (int i = 0; i < 3; ++i)
        if (const char* v = std::getenv(names[i])) saved[i] = v;
    for (const Case& c : cases) {
        const char* values[] = {c.registry, c.xdg, c.home};
        for (int i = 0; i < 3; ++i)
            values[i] ? ::setenv(names[i], values[i], 1) : ::unsetenv(names[i]);
        // A check that does not stop the test on failure, so the code that restores the
        // environment is still reached.
        EXPECT_EQ(RegistryPath(), c.expected);
    }
    for (int i = 0; i < 3; ++i) saved[i] ? ::setenv(names[i], saved[i]->c_str(), 1) : ::unsetenv(names[i]);
}

TEST(RegistryFile, MissingFileIsEmptyAndReadsCreateNothing) {
    TempRegistry reg;
    Registry r;
    EXPECT_EQ(r.path(), reg.path());
    EXPECT_FALSE(r.Exists("CLSID"));
    EXPECT_EQ(r.GetValue("CLSID", ""), std::nullopt);
    EXPECT_TRUE(r.EnumKeys("").empty());
    // Reading does not even create the folder.
    EXPECT_FALSE(std::filesystem::exists(reg.folder() / "data"));
}

TEST(RegistryFile, WritesCreateTheFolderAndLeaveNoTemporaryFiles) {
    TempRegistry reg;
    Registry r;
    r.SetValue("Orvo.Test\\CLSID", "", std::string("{X}"));
    r.SetValue("Orvo.Test", "Flags", std::uint32_t{7});
    // A second Registry finds the value, so it was really stored and not just kept in r.
    EXPECT_EQ(Registry().GetString("orvo.test\\clsid", ""), "{X}");
    EXPECT_EQ(r.GetValue("Orvo.Test", "Flags"), RegistryValue(std::uint32_t{7}));
    EXPECT_EQ(reg.Text(), r.Read().Serialize());

    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(reg.folder() / "data"))
        files.push_back(entry.path().filename().string());
    // Directories are listed in no particular order.
    std::sort(files.begin(), files.end());
    // The lock file stays beside the registry after a write; any other name would be a leftover.
    EXPECT_EQ(files, (std::vector<std::string>{"registry", "registry.lock"}));

    EXPECT_TRUE(r.DeleteValue("Orvo.Test", "Flags"));
    EXPECT_TRUE(r.DeleteKey("Orvo.Test"));
    EXPECT_TRUE(Registry().Read().Empty());
}

TEST(RegistryFile, DamagedFileIsRefusedAndNeverOverwritten) {
    TempRegistry reg;
    // The text breaks off inside a value, as after an interrupted write, and its key line is not
    // closed.
    const std::string damaged = "ORVO REGISTRY 1\n[CLSID\n@=\"half written";
    reg.Write(damaged);
    Registry r;
    EXPECT_EQ(StatusOf([&] { r.GetValue("CLSID", ""); }), REGDB_E_READREGDB);
    // A write has to read the existing tree first, so it fails here instead of replacing the
    // damaged file with a new one that holds only this value.
    EXPECT_EQ(StatusOf([&] { r.SetValue("CLSID", "", std::string("x")); }), REGDB_E_READREGDB);
    EXPECT_EQ(StatusOf([&] { r.DeleteKey("CLSID"); }), REGDB_E_READREGDB);
    EXPECT_EQ(reg.Text(), damaged);
}

TEST(RegistryFile, FailedEditLeavesTheFileAsItWas) {
    TempRegistry reg;
    Registry r;
    r.SetValue("Keep", "", std::string("me"));
    const auto before = reg.Text();
    // The first change is valid, the second is not: neither is written.
    EXPECT_EQ(StatusOf([&] {
                  // The callback changes a tree in memory, which is written only if the callback
                  // returns. The exception from the second change therefore discards the first as
                  // well.
                  r.Edit([](RegistryTree& t) {
                      t.SetValue("Added", "", std::string("x"));
                      t.SetValue("Bad\\\\Name", "", std::string("y"));
                  });
              }),
              E_INVALIDARG);
    EXPECT_EQ(reg.Text(), before);
}

TEST(RegistryFile, UnwritableLocationIsAWriteError) {
    TempRegistry reg;
    // A regular file stands where a folder is needed. This fails for any user, while permission
    // bits would not stop root.
    const auto blocker = reg.folder() / "a file";
    std::ofstream(blocker) << "not a folder";
    Registry r((blocker / "registry").string());
    EXPECT_EQ(StatusOf([&] { r.SetValue("K", "", std::string("v")); }), REGDB_E_WRITEREGDB);
    EXPECT_EQ(StatusOf([&] { r.Exists("K"); }), REGDB_E_READREGDB);  // not merely missing
}

TEST(RegistryFile, ConcurrentWritersLoseNothing) {
    TempRegistry reg;
    // Each write changes the whole file, so without a lock two writers could start from the same
    // contents and the later one would drop the other's value.
    constexpr int kThreads = 4, kWrites = 15;
    std::atomic<int> readFailures{0};
    std::atomic<bool> writing{true};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            Registry r;
            for (int i = 0; i < kWrites; ++i)
                r.SetValue("Writer" + std::to_string(t), "v" + std::to_string(i), std::uint32_t(i));
        });
    // Reads while the writers are busy, and counts a failure if it ever meets a file that does not
    // parse.
    std::thread reader([&] {
        Registry r;
        while (writing)
            if (StatusOf([&] { r.Read(); }) != S_OK) ++readFailures;
    });
    // The writers must be joined before the flag is cleared, so that reading covers their whole
    // run, and the flag cleared before the reader is joined, or its loop would not end.
    for (auto& th : threads) th.join();
    writing = false;
    reader.join();

    EXPECT_EQ(readFailures, 0);
    // 4 writers with 15 values each: a lost update would show as a key with fewer than 15.
    const RegistryTree t = Registry().Read();
    for (int w = 0; w < kThreads; ++w)
        EXPECT_EQ(t.EnumValues("Writer" + std::to_string(w)).size(), std::size_t(kWrites));
}

}  // namespace
