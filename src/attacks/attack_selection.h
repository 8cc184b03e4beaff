#pragma once

class MousePosition;

/// Arming attacks on the targeting controller: the disable steps of the three attack categories and the
/// selection of one attack, each writing the attack flags of MousePosition and switching its objects.
namespace attack_selection {

/// The selections, one per selection operation of the targeting controller. Attack6Category1 arms
/// attack 9 from the first category; Attack10 arms nothing.
enum class Selection {
    Attack1,
    Attack2,
    Attack3,
    Attack4,
    Attack5,
    Attack6Category1,
    Attack6,
    Attack7,
    Attack8,
    Attack9,
    Attack10,
    Attack11,
    Attack12,
    Attack13,
    Attack14,
    Attack15,
};

void disableCategory1(MousePosition& mp);
/// Also clears the gun flag of the controller's GameManager.
void disableCategory2(MousePosition& mp);
/// Also clears the UFO flag of the controller's GameManager.
void disableCategory3(MousePosition& mp);

/// The category disables the selection calls, then its flag writes, then its object changes. Afterwards
/// at most one attack flag is set.
void select(MousePosition& mp, Selection selection);

} // namespace attack_selection
