/*
 * Arms one attack at a time by looking up a table row and applying it to the flags and objects of
 * a MousePosition. A row names the categories to disable, the flag to set, the flags to clear and
 * an object to switch. select() applies these in a fixed order, because the disable steps also
 * undo things that the later steps set.
 */
#include "attacks/attack_selection.h"

#include "attacks/mouse_position.h"
#include "game_flow/game_manager.h"

#include <array>
#include <cstdint>
#include <initializer_list>

namespace attack_selection {

namespace {

using Flag = bool MousePosition::*;

// The attack flags by attack number; there is no flag 10.
constexpr std::array<Flag, 16> kFlags = {
    nullptr,
    &MousePosition::attack1Selected,
    &MousePosition::attack2Selected,
    &MousePosition::attack3Selected,
    &MousePosition::attack4Selected,
    &MousePosition::attack5Selected,
    &MousePosition::attack6Selected,
    &MousePosition::attack7Selected,
    &MousePosition::attack8Selected,
    &MousePosition::attack9Selected,
    nullptr,
    &MousePosition::attack11Selected,
    &MousePosition::attack12Selected,
    &MousePosition::attack13Selected,
    &MousePosition::attack14Selected,
    &MousePosition::attack15Selected,
};

// Sets of attack numbers as bit masks.
constexpr std::uint16_t bits(std::initializer_list<int> numbers) {
    // Bit n stands for attack n, so bits({1, 3}) is 2 + 8 = 10. Sixteen bits hold the attack
    // numbers 0 to 15.
    std::uint16_t mask = 0;
    for (int n : numbers)
        mask = static_cast<std::uint16_t>(mask | (1u << n));
    return mask;
}

void clearFlags(MousePosition& mp, std::uint16_t numbers) {
    // The null entries at 0 and 10 are skipped, since writing through a null member pointer is
    // undefined.
    for (std::size_t n = 0; n < kFlags.size(); ++n)
        if (kFlags[n] && (numbers & (1u << n))) mp.*kFlags[n] = false;
}

enum Disable : std::uint8_t { kCategory1 = 1, kCategory2 = 2, kCategory3 = 4 };
enum class ObjectChange { None, HideFireworkPlane, ShowDragHandle };

// What one selection does. Where a row leaves its own category out of `disables`, `cleared` lists
// the other flags of that category; the rows for attacks 11 to 15 disable all three. The rows
// stand in the order of the Selection enumerators, so a new enumerator needs its row at the same
// place.
struct Row {
    std::uint8_t disables;
    int armed; // attack number whose flag is set, 0 for none
    bool bulletAttack;
    std::uint16_t cleared;
    ObjectChange change;
};

// Indexed by Selection.
constexpr std::array<Row, 16> kRows = {{
    {kCategory2 | kCategory3, 1, false, bits({2, 3, 4, 5, 9}), ObjectChange::HideFireworkPlane},
    {kCategory2 | kCategory3, 2, false, bits({1, 3, 4, 5, 9}), ObjectChange::HideFireworkPlane},
    {kCategory2 | kCategory3, 3, false, bits({1, 2, 4, 5, 9}), ObjectChange::HideFireworkPlane},
    {kCategory2 | kCategory3, 4, false, bits({1, 2, 3, 5, 9}), ObjectChange::None},
    {kCategory2 | kCategory3, 5, false, bits({1, 2, 3, 4, 9}), ObjectChange::HideFireworkPlane},
    {kCategory2 | kCategory3, 9, false, bits({1, 2, 3, 4, 5}), ObjectChange::None},
    {kCategory1 | kCategory3, 6, true, bits({7, 8, 9}), ObjectChange::None},
    {kCategory1 | kCategory3, 7, true, bits({6, 8, 9}), ObjectChange::None},
    {kCategory1 | kCategory3, 8, true, bits({6, 7, 9}), ObjectChange::None},
    {kCategory1 | kCategory3, 9, true, bits({6, 7, 8}), ObjectChange::None},
    {kCategory1 | kCategory3, 0, false, bits({6, 7, 8, 9}), ObjectChange::None},
    {kCategory1 | kCategory2 | kCategory3, 11, false, bits({12, 13, 14, 15}), ObjectChange::None},
    {kCategory1 | kCategory2 | kCategory3, 12, false, bits({11, 13, 14, 15}),
     ObjectChange::HideFireworkPlane},
    {kCategory1 | kCategory2 | kCategory3, 13, false, bits({11, 12, 14, 15}), ObjectChange::None},
    {kCategory1 | kCategory2 | kCategory3, 14, false, bits({11, 12, 13, 15}), ObjectChange::ShowDragHandle},
    {kCategory1 | kCategory2 | kCategory3, 15, false, bits({11, 12, 13, 14}), ObjectChange::None},
}};

} // namespace

void disableCategory1(MousePosition& mp) {
    // Attack 9 is cleared here and in disableCategory2, because it can be armed from either
    // category.
    clearFlags(mp, bits({9, 5, 1, 2, 3, 4}));
    mp.attack4FireworkPlane->setActive(false);
    mp.groundNuke->setActive(false);
}

void disableCategory2(MousePosition& mp) {
    mp.bulletAttackEnabled = false;
    mp.groundNuke->setActive(false);
    mp.GameManager->isGunEnabled = false;
    clearFlags(mp, bits({6, 7, 8, 9}));
}

void disableCategory3(MousePosition& mp) {
    mp.groundNuke->setActive(false);
    clearFlags(mp, bits({11, 12, 13, 14, 15}));
    mp.GameManager->isUfoEnabled = false;
    mp.dragHandle->setActive(false);
}

void select(MousePosition& mp, Selection selection) {
    const Row& row = kRows[static_cast<std::size_t>(selection)];
    // Disabling must come before arming. Selection::Attack9 disables categories 1 and 3, and the
    // first of these clears flag 9; set any earlier, the flag would be lost.
    if (row.disables & kCategory1) disableCategory1(mp);
    if (row.disables & kCategory2) disableCategory2(mp);
    if (row.disables & kCategory3) disableCategory3(mp);
    if (row.bulletAttack) mp.bulletAttackEnabled = true;
    // Zero must not reach the table, whose entry 0 is null.
    if (row.armed != 0) mp.*kFlags[static_cast<std::size_t>(row.armed)] = true;
    clearFlags(mp, row.cleared);
    switch (row.change) {
    case ObjectChange::HideFireworkPlane:
        mp.attack4FireworkPlane->setActive(false);
        break;
    case ObjectChange::ShowDragHandle:
        // This has to follow disableCategory3, which hides the same handle.
        mp.dragHandle->setActive(true);
        break;
    case ObjectChange::None:
        break;
    }
}

} // namespace attack_selection
