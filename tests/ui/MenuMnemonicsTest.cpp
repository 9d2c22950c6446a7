#include "app/Resource.h"
#include "display/Resource.h"
#include "platform/ui/MenuLayout.h"
#include "platform/ui/StdIds.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace {

const MenuEntry kProgramMenus[] = {
#include "res/menus/app.inc"
#include "res/menus/display.inc"
};

const MenuEntry kLibraryMenus[] = {
#include "plotra/res/menus.inc"
};

// The key a text answers to: the character after its single '&' ("&&"
// shows an ampersand), lower case; 0 for none.
char Mnemonic(const std::string& text)
{
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] != '&')
            return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
        ++i;
    }
    return 0;
}

// One text per key clash: "menu 129, bar: &Control / &Chart". Every level
// counts on its own: a menu's bar, and the items of each popup.
std::vector<std::string> MnemonicClashes(std::span<const MenuEntry> entries)
{
    struct Level {
        std::string name;
        std::map<char, std::string> taken;
    };
    std::vector<std::string> clashes;
    std::map<UINT, std::vector<Level>> open; // per menu, the bar then the open popups
    for (const MenuEntry& e : entries) {
        std::vector<Level>& levels = open[e.menuId];
        if (levels.empty())
            levels.push_back({"bar", {}});
        if (e.kind == MenuEntryKind::EndPopup) {
            if (levels.size() > 1)
                levels.pop_back();
            continue;
        }
        if (e.kind == MenuEntryKind::Separator)
            continue;
        const std::string text = e.text;
        Level& level = levels.back();
        if (const char key = Mnemonic(text)) {
            auto [at, fresh] = level.taken.emplace(key, text);
            if (!fresh)
                clashes.push_back("menu " + std::to_string(e.menuId) + ", " + level.name + ": " + at->second + " / " +
                                  text);
        }
        if (e.kind == MenuEntryKind::Popup)
            levels.push_back({text, {}});
    }
    return clashes;
}

TEST(MenuMnemonics, TheCheckFindsAClashInABarAndInAPopupButNotAcrossLevelsOrMenus)
{
    const MenuEntry menus[] = {
        // clang-format off
        MENU_POPUP(1, "&Control")
        MENU_ITEM(1, 10, "&Chart settings")  // another level than the bar's "&Control"
        MENU_ITEM(1, 11, "&Go")
        MENU_ITEM(1, 12, "&get")
        MENU_ITEM(1, 13, "Save && &Quit")
        MENU_ITEM(1, 14, "&& more")
        MENU_END_POPUP(1)
        MENU_POPUP(1, "&Chart")
        MENU_ITEM(1, 15, "&Quit")            // another popup than "Save && &Quit"
        MENU_END_POPUP(1)
        MENU_POPUP(2, "&Chart")              // another menu
        MENU_END_POPUP(2)
        // clang-format on
    };
    EXPECT_EQ(MnemonicClashes(menus),
              (std::vector<std::string>{"menu 1, &Control: &Go / &get", "menu 1, bar: &Control / &Chart"}));
}

TEST(MenuMnemonics, EveryMenuResourceGivesEachKeyToOneTextOfItsBarAndOfEachPopup)
{
    EXPECT_EQ(MnemonicClashes(kProgramMenus), std::vector<std::string>{});
    EXPECT_EQ(MnemonicClashes(kLibraryMenus), std::vector<std::string>{});
}

} // namespace
