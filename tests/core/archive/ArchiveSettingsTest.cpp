#include <gtest/gtest.h>

#include <cstdlib>

#include "TestFiles.h"
#include "core/archive/ArchiveSettings.h"
#include "core/settings/IniFile.h"

namespace tvx {
namespace {

// HOME for the length of a test.
class HomeFolder {
public:
    explicit HomeFolder(const std::string& home)
    {
        if (const char* old = std::getenv("HOME"))
            m_old = old;
        ::setenv("HOME", home.c_str(), 1);
    }
    ~HomeFolder() { ::setenv("HOME", m_old.c_str(), 1); }

private:
    std::string m_old;
};

TEST(ArchiveSettings, TheLocationComesFromTheArchiveSectionWithTheHomeFolderExpanded)
{
    test::TempDir dir;
    HomeFolder home(dir.Path());
    struct Case {
        const char* Settings;
        std::string Location;
        bool AtStart;
    };
    const Case cases[] = {
        {"[General]\r\nX=1\r\n", "", false},
        {"[Archive]\r\nLocation=\r\n", "", false},
        {"[Archive]\r\nLocation=~/.local/share/Tallyvox/archive.sqlite\r\nArchiveNewDaysAtStart=1\r\n",
         dir.Path() + "/.local/share/Tallyvox/archive.sqlite", true},
        {"[Archive]\r\nLocation=postgresql://~/db\r\n", "postgresql://~/db", false},
        {"[Archive]\r\nLocation=/srv/archive/group.sqlite\r\n", "/srv/archive/group.sqlite", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Settings);
        IniFile settings(dir.write("settings.ini", c.Settings));
        EXPECT_EQ(archiveLocationSetting(settings), c.Location);
        EXPECT_EQ(archiveAtStartSetting(settings), c.AtStart);
    }
}

} // namespace
} // namespace tvx
