/*
 * Tests the dense matrices and their LU and singular value decompositions, with the Solve built on
 * them. Small systems with results worked by hand pin down conventions such as pivot choice and
 * signs, while random ones are checked by identities that a right result must meet. Where a call
 * breaks a precondition, an assertion counter made beforehand records the failed checks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Geometry/Native/Dense/Solve.h"
#include "NativeTools/Random.h"
#include "Support/Foundation/AssertionCounter.h"

namespace Quorvel::Geometry {
namespace {

using Dense = MatrixDyn<float>;

// The first row sets the width, so there must be at least one row, and none shorter than it.
Dense FromRows(const std::vector<std::vector<float>>& rows) {
    Dense matrix(rows.size(), rows[0].size());
    for (unsigned row = 0; row < matrix.N(); ++row)
        for (unsigned column = 0; column < matrix.M(); ++column) matrix(row, column) = rows[row][column];
    return matrix;
}

// Seeded by the size, so equal sizes give equal matrices: two different ones in a test need
// different sizes.
Dense MakeRandom(unsigned rows, unsigned columns) {
    UniformRandomGenerator random(rows * 100 + columns);
    Dense matrix(rows, columns);
    for (unsigned i = 0; i < rows * columns; ++i) matrix(i % rows, i / rows) = random.GetNextSignedFloatValue();
    return matrix;
}

testing::AssertionResult AreNear(const Dense& a, const Dense& b) {
    if (a.N() != b.N() || a.M() != b.M()) return testing::AssertionFailure() << "sizes differ";
    for (unsigned row = 0; row < a.N(); ++row)
        for (unsigned column = 0; column < a.M(); ++column)
            if (!(std::abs(a(row, column) - b(row, column)) < 2e-4f))
                return testing::AssertionFailure() << a(row, column) << " is not " << b(row, column);
    return testing::AssertionSuccess();
}

TEST(DenseMatrix, CutsBlocksAndTransposes) {
    const Testing::AssertionCounter assertions;
    const Dense matrix = FromRows({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    EXPECT_TRUE(AreNear(matrix.get(1, 0, 2, 3).transpose(), FromRows({{4, 7}, {5, 8}, {6, 9}})));
    // This block starts at the last corner and reaches past the matrix: it gives a blank block and
    // the one failed check.
    EXPECT_TRUE(AreNear(matrix.get(2, 2, 2, 2), Dense(2, 2)));
    EXPECT_EQ(assertions.Count(), 1);
}

TEST(DenseMatrix, FactorsWithTheFirstOfTheLargestPivots) {
    MatrixLU<float> factors;
    // The factors are stored negated, below the diagonal: row 1 plus -1 times row 0 gives -10, and
    // row 2 plus 0.5 times row 1 clears the 5. The tie of 1 and 1 in the first column keeps row 0,
    // so no swap turns the sign.
    EXPECT_TRUE(AreNear(factors.decompose(FromRows({{1, 10, 0}, {1, 0, 0}, {0, 5, 1}})),
                        FromRows({{1, 10, 0}, {-1, -10, 0}, {0, 0.5, 1}})));
    EXPECT_EQ(factors.GetSign(), 1);
    factors.decompose(FromRows({{1, 2}, {2, 4}}));
    // The 2 is swapped to the top, and 4 * -0.5 + 2 leaves zero as the second pivot.
    EXPECT_EQ(factors.GetPivots()[0], 1);
    EXPECT_EQ(factors.GetSign(), -1);
    EXPECT_EQ(factors.GetZeroPivotIndex(), 1);
}

TEST(DenseMatrix, SolvesSquareAndOverdeterminedSystems) {
    for (const auto& [rows, columns] : {std::pair(1, 1), {3, 3}, {20, 20}, {5, 2}, {12, 7}}) {
        const Dense a = MakeRandom(rows, columns), b = MakeRandom(rows, 4);
        Dense x;
        EXPECT_TRUE(Solve(a, b, x));
        // The normal equations hold for an exact solution and a least-squares one alike, so one
        // check serves both shapes.
        EXPECT_TRUE(AreNear(a.transposed() * (a * x), a.transposed() * b)) << rows << " x " << columns;
    }
}

TEST(DenseMatrix, SingularValuesRebuildTheMatrix) {
    // Besides full rank, these cover a product of rank 2 at most, a blank matrix and a bidiagonal
    // one with a zero on its diagonal. U and V must stay orthogonal even then.
    const Dense cases[] = {MakeRandom(6, 6), MakeRandom(9, 4), MakeRandom(7, 2) * MakeRandom(2, 5), Dense(3, 2),
                           FromRows({{0, 1, 0, 0}, {0, 2, 3, 0}, {0, 0, 4, 5}, {0, 0, 0, 6}})};
    for (const Dense& a : cases) {
        MatrixSVD<float> svd;
        ASSERT_TRUE(svd.decompose(a));
        Dense sigma(a.N(), a.M());
        for (unsigned i = 0; i < a.M(); ++i) EXPECT_GE(sigma(i, i) = svd.GetSingularValues()[i], 0);
        EXPECT_TRUE(AreNear(svd.GetU() * sigma * svd.GetV().transposed(), a));
        EXPECT_TRUE(AreNear(svd.GetU().transposed() * svd.GetU(), Dense::Identity(a.N())));
        EXPECT_TRUE(AreNear(svd.GetV().transposed() * svd.GetV(), Dense::Identity(a.M())));
    }
}

TEST(DenseMatrix, ReportsSystemsWithoutASingleSolution) {
    Dense x;
    EXPECT_FALSE(Solve(FromRows({{1, 2}, {2, 4}, {3, 6}, {1, 2}}), FromRows({{1}, {2}, {3}, {1}}), x));
    // Although it reports failure, Solve fills in the shortest of the solutions of x + 2y = 1,
    // which is (1, 2) / 5.
    EXPECT_TRUE(AreNear(x, FromRows({{0.2f}, {0.4f}})));
    // Beside a largest singular value of 5, the cut-off for a singular system lies between these
    // two values.
    for (const float smallest : {1e-6f, 2e-6f})
        EXPECT_EQ(Solve(FromRows({{smallest, 0, 0}, {0, 5, 0}, {0, 0, 1}, {0, 0, 0}}), Dense(4, 1), x),
                  smallest > 1.5e-6f);
    for (const float bad : {NAN, INFINITY})
        EXPECT_FALSE(MatrixSVD<float>().decompose(FromRows({{1, 2}, {3, bad}, {5, 6}})));

    const Testing::AssertionCounter assertions;
    // More columns than rows fail the first check, but Solve goes on to the check of B's size,
    // which fails last.
    EXPECT_FALSE(Solve(MakeRandom(2, 3), Dense(2, 1), x));
    EXPECT_TRUE(assertions.Contains("M >= N"));
    EXPECT_EQ(assertions.LastExpression(), "B.N() == U_.N()");
}

}  // namespace
}  // namespace Quorvel::Geometry
