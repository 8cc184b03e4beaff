#pragma once

// The table of a scene's settings records lives with the records, in host/meta.
#include "host/meta/settings_table.h"
