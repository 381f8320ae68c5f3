#include "core/session.h"

#include <gtest/gtest.h>
