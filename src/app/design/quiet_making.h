#pragma once

namespace kestrove {

// What a screen reader is told as the window changes: nothing of an accessible object in the turn
// of the event loop that made it, everything after. A card comes with a hundred parts, each told
// as made, shown and named; a reader works through those messages one by one before what follows
// them, and one that has more than 50 waiting throws the lines it is to say away unread. An object
// made in this turn is one the reader cannot have asked about (the window answers it only between
// turns), so it has nothing of it to correct: it finds the part, whole, when it comes to it.
// Of the objects already there, a turn's showing, names and descriptions are told as it ends, and
// only where they end unlike they began: a part hidden and shown again, or a text blanked and set
// again, is nothing to a reader, and a part inside one that came or went it finds with that one.
// Where the focus goes, and a notification that shows, are told all the same; a notification after
// what changed before it, so that no burst waits behind it.
// Installs itself once, over whatever was there before, which it passes the rest on to.
void quietMaking();

} // namespace kestrove
