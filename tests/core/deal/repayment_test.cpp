/*
 * Checks loan repayments, monthly and weekly, on a price less its deposit.
 */
#include "deal/repayment.h"

#include <gtest/gtest.h>

using namespace kestrove;

TEST(Repayment, AnnuityOnThePriceLessDeposit)
{
    // 29500 over 60 months at 0.0789 / 12 a month gives about 596.60, which times 12 / 52 is about
    // 137.68 a week.
    const Repayment terms(0.0789, 5, 500);
    EXPECT_NEAR(terms.monthly(30000), 596.6, 0.05);
    EXPECT_NEAR(terms.weekly(30000), 137.7, 0.05);
    EXPECT_DOUBLE_EQ(terms.weekly(30000), terms.monthly(30000) * 12 / 52);
}

TEST(Repayment, WithoutInterestThePrincipalIsSpreadEvenly)
{
    EXPECT_NEAR(Repayment(0, 5, 500).monthly(30000), 491.67, 0.005);
    EXPECT_DOUBLE_EQ(Repayment(0, 5, 500).monthly(30000), 29500.0 / 60);
}

TEST(Repayment, NothingToRepayWhenTheDepositCoversThePrice)
{
    EXPECT_EQ(Repayment(0.0789, 5, 30000).monthly(30000), 0);
    // The principal would be -10000 here, but the repayment stays at 0.
    EXPECT_EQ(Repayment(0.0789, 5, 40000).monthly(30000), 0);
    EXPECT_EQ(Repayment(0.0789, 5, 40000).weekly(30000), 0);
}
