#pragma once

#include "host/math/color.h"
#include "host/math/mathf.h"
#include "host/math/matrix4.h"
#include "host/math/quaternion.h"
#include "host/math/vector2.h"
#include "host/math/vector3.h"
