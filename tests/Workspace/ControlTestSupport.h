#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <cstdint>

namespace velto::test {

// Shows a control and waits until it is exposed and painted: the first-paint rules of
// the controls hold from here on.
inline void ShowExposed(QWidget& widget)
{
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    QApplication::processEvents();
}

// One byte of an ARGB colour: 24 alpha, 16 red, 8 green, 0 blue.
inline int Channel(uint32_t color, int shift)
{
    return int((color >> shift) & 0xFF);
}

} // namespace velto::test
