#pragma once

#include <QString>
#include <QStringList>

// A CRM deal reference as a rep speaks it ("alpha bravo three seven double two") turned into its
// code, the codes it may really be, and how closely two references agree.
namespace kestrove::SpokenReference {

inline constexpr int length = 6;

// The code spelled in a phrase, upper case; empty when nothing in it spells a character. Pass
// only the phrase that names the reference: many short words are characters ("for", "see", "a").
QString code(const QString& text);

// The heard code first, then the codes differing from it in one often-misheard character;
// at most `limit` entries. A code that is not six characters long is its only candidate.
QStringList candidates(const QString& text, int limit);

// Positions at which both texts, upper-cased, hold the same character; 0 when lengths differ.
int similarity(const QString& a, const QString& b);

// 4 to 8 ASCII letters and digits with at least one letter: usable in a CRM search.
bool searchable(const QString& text);

// Exactly six ASCII letters and digits.
bool isPlausible(const QString& text);

} // namespace kestrove::SpokenReference
