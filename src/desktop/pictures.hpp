// The desktop's pictures: see pictures.cpp.
#pragma once

#include "desktop.hpp"
