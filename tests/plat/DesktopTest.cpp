// Tests of opening web addresses and of message boxes where no box can be shown.
#include "plat/Desktop.h"

#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace {

using testsupport::readFile;
using testsupport::ScopedEnv;
using testsupport::TempFolder;

// True once path exists; xdg-open runs on its own, so its traces come a little later.
bool awaitFile(const std::string& path) {
    for (int i = 0; i < 30000; ++i) {
        if (std::filesystem::exists(path)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A stand-in xdg-open, alone on PATH, that writes down the arguments it was given.
class OpenUrlTest : public testing::Test {
protected:
    void SetUp() override {
        m_bin.write("xdg-open", "#!/bin/sh\n"
                                "printf '%s\\n' \"$#\" \"$@\" >> '" +
                                    m_bin / "calls" + "'\n" + ": > '" + m_bin / "done" + "'\n");
        chmod((m_bin / "xdg-open").c_str(), 0700);
    }

    TempFolder m_bin;
    TempFolder m_work;
    ScopedEnv m_path{"PATH", m_bin.path()};
};

TEST_F(OpenUrlTest, OnlyHttpAndHttpsAddressesStartAnything) {
    const char* refused[] = {
        "file:///etc/passwd",
        "javascript:alert(1)",
        "ftp://example.org/",
        "-h",
        "",
        "www.example.org",
        "http:/example.org",
        "https://example.org/\nX-Injected: 1",
    };
    for (const char* url : refused) {
        std::string error;
        EXPECT_FALSE(plat::openUrl(url, &error)) << url;
        EXPECT_FALSE(error.empty()) << url;
    }

    // Whatever a shell would make of it, the address arrives as one argument, as it was written.
    const std::string url = "HTTPS://example.org/a b?q=$(touch " + m_work / "pwned" + ")&x=`id`;echo 'hi'|cat";
    std::string error;
    ASSERT_TRUE(plat::openUrl(url, &error)) << error;
    ASSERT_TRUE(awaitFile(m_bin / "done"));
    EXPECT_EQ(readFile(m_bin / "calls"), "1\n" + url + "\n");
    EXPECT_FALSE(std::filesystem::exists(m_work / "pwned"));
}

TEST_F(OpenUrlTest, AMissingXdgOpenIsReportedNotHidden) {
    ScopedEnv emptyPath("PATH", m_work.path());
    std::string error;
    EXPECT_FALSE(plat::openUrl("https://example.org/", &error));
    EXPECT_NE(error.find("xdg-open"), std::string::npos) << error;
}

TEST(MessageBoxTest, WithoutADisplayTheMessageGoesToStandardErrorInUtf8) {
    struct Case {
        std::optional<std::string> driver;
        const char* what;
    };
    const Case cases[] = {{"dummy", "a headless run"}, {std::nullopt, "no display at all"}};
    for (const Case& c : cases) {
        ScopedEnv driver("SDL_VIDEODRIVER", c.driver);
        ScopedEnv display("DISPLAY", std::nullopt);
        ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
        testing::internal::CaptureStderr();
        const bool shown = plat::messageBox("Caf\xE9", "Pr\xEAt \x80 5");
        const std::string written = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(shown) << c.what;
        EXPECT_EQ(written, "Caf\xC3\xA9: Pr\xC3\xAAt \xE2\x82\xAC 5\n") << c.what;
    }
}

// A box's text is broken at blanks to fit its width; a folder's path longer than a line is cut after a "/".
TEST(WrapBoxTextTest, LinesFitTheWidth) {
    const struct {
        const char* text;
        std::size_t columns;
        const char* wrapped;
    } cases[] = {
        {"short words fit", 20, "short words fit"},
        {"one two three four", 9, "one two\nthree\nfour"},
        {"kept\nbreaks stay", 40, "kept\nbreaks stay"},
        {"in /home/someone/.local/share/Quillworks/Quillamoor/ now", 16,
         "in\n/home/someone/\n.local/share/\nQuillworks/\nQuillamoor/ now"},
        {"abcdefghij", 4, "abcd\nefgh\nij"},
        {"", 10, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat::wrapBoxText(c.text, c.columns), c.wrapped) << c.text;
    }
}

// Under the tests nobody is there to click, so no box is tried even with a display named.
TEST(MessageBoxTest, NoBoxWhenTheStarterSaysNobodyIsThere) {
    ScopedEnv display{"DISPLAY", ":99"};
    ScopedEnv noBoxes{"QUILLAMOOR_NO_MESSAGE_BOXES", "1"};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(plat::messageBox("Caption", "The text."));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Caption: The text.\n");
}

} // namespace
