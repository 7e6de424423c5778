// Precompiled header of the test programs: the program's own, then the test
// frameworks every test file includes (GoogleTest and QtTest take longer to
// read than the program's headers).
#pragma once
#include "pch.h"
#ifdef __cplusplus
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#endif
