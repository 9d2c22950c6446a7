/*
 * Checks the size, element access, product and copying of CMatrix, moving values in and out
 * through plain arrays in row order. The cases also pin down what happens without an exception: a
 * product of mismatched sizes, an element outside the matrix and a matrix without values each have
 * a defined result that callers can meet.
 */
#include "app/processing/Matrix.h"

#include <gtest/gtest.h>

namespace {

TEST(MatrixTest, StartsZeroFilledWithItsSize)
{
    CMatrix m(2, 3);
    EXPECT_EQ(m.GetRows(), 2);
    EXPECT_EQ(m.GetColumns(), 3);
    // Filled with ones so that the zeros can only have come from GetValues.
    double out[6] = {1, 1, 1, 1, 1, 1};
    ASSERT_TRUE(m.GetValues(out));
    for (double v : out)
        EXPECT_EQ(v, 0.0);
}

TEST(MatrixTest, MultipliesRowsByColumns)
{
    CMatrix left(2, 3), right(3, 2);
    const double l[6] = {1, 2, 3, 4, 5, 6};
    const double r[6] = {7, 8, 9, 10, 11, 12};
    ASSERT_TRUE(left.SetValues(l));
    ASSERT_TRUE(right.SetValues(r));
    const CMatrix p = CMatrix::Multiply(left, right);
    ASSERT_EQ(p.GetRows(), 2);
    ASSERT_EQ(p.GetColumns(), 2);
    double out[4];
    ASSERT_TRUE(p.GetValues(out));
    // 1*7+2*9+3*11, 1*8+2*10+3*12, 4*7+5*9+6*11, 4*8+5*10+6*12
    EXPECT_EQ(out[0], 58);
    EXPECT_EQ(out[1], 64);
    EXPECT_EQ(out[2], 139);
    EXPECT_EQ(out[3], 154);
}

TEST(MatrixTest, MismatchedProductIsACopyOfTheLeftOperand)
{
    CMatrix left(2, 2), right(3, 1);
    const double l[4] = {1, 2, 3, 4};
    left.SetValues(l);
    // Two columns against three rows: the result alone does not tell a caller that nothing was
    // multiplied.
    const CMatrix p = CMatrix::Multiply(left, right);
    ASSERT_EQ(p.GetRows(), 2);
    ASSERT_EQ(p.GetColumns(), 2);
    double out[4];
    ASSERT_TRUE(p.GetValues(out));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[i], l[i]);
}

TEST(MatrixTest, AssignmentTakesTheOtherSizeAndValues)
{
    CMatrix small(1, 1), big(3, 3);
    const double v[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    big.SetValues(v);
    small = big;
    big.Set(0, 0, 99); // the copy owns its own array
    ASSERT_EQ(small.GetRows(), 3);
    ASSERT_EQ(small.GetColumns(), 3);
    EXPECT_EQ(small.At(0, 0), 1);
    // Row 2, column 1 is v[2 * 3 + 1] = v[7] = 8.
    EXPECT_EQ(small.At(2, 1), 8);
    EXPECT_EQ(small.At(3, 0), 0); // outside
}

TEST(MatrixTest, EmptyMatrixHasNoValuesToGiveOrTake)
{
    CMatrix empty, negative(-2, 3);
    double v[1] = {5};
    EXPECT_FALSE(empty.GetValues(v));
    EXPECT_FALSE(empty.SetValues(v));
    EXPECT_FALSE(negative.HasValues());
    // A refused GetValues leaves the caller's array untouched.
    EXPECT_EQ(v[0], 5);
}

} // namespace
