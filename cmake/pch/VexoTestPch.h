// Precompiled for every test executable: the library headers plus the test framework.
#pragma once
#include "VexoPch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
