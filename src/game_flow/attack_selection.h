#pragma once

// The attack catalogue and its selection live with the attacks.
#include "attacks/attack_selection.h"
