// The page's settings panel offers the desktop's volume, scaling and filter: the same names,
// ranges, words and defaults as the settings' table, row for row.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/host/Settings.h"

namespace platform {
namespace {

// The row as the page's table (web/prefs.js) writes it.
std::string pageRow(const Setting& row) {
    std::string text = "{ name: '" + std::string(row.name) + "', ";
    if (row.kind == SettingKind::Number)
        return text + "kind: 'range', min: " + std::to_string(row.low) +
               ", max: " + std::to_string(row.high) + ", fallback: " + std::string(row.defaultText) + " }";
    std::string words;
    std::istringstream choices{std::string(row.choices)};
    for (std::string word; choices >> word;) words += (words.empty() ? "'" : ", '") + word + "'";
    return text + "kind: 'choice', values: [" + words + "], fallback: '" + std::string(row.defaultText) +
           "' }";
}

TEST(PageSettings, AreTheDesktopsVolumeScalingAndFilter) {
    std::ifstream in(std::filesystem::path(SPACE4_SOURCE_DIR) / "web" / "prefs.js");
    std::stringstream page;
    page << in.rdbuf();
    ASSERT_TRUE(in) << "web/prefs.js";
    for (const char* name : {"volume", "scaling", "filter"}) {
        const Setting* row = findSetting(name);
        ASSERT_NE(row, nullptr) << name;
        EXPECT_NE(page.str().find(pageRow(*row)), std::string::npos)
            << "web/prefs.js should hold " << pageRow(*row);
    }
}

}  // namespace
}  // namespace platform
