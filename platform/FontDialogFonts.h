#pragma once
// What the font dialog opens on, and what its answer stores, for the font of a text box unit, a graphic
// text, a rotated text or the permit.
//
// A stored font names its family as the job has it ("Arial", "Times New Roman"), and on this system such a
// family is often drawn by another one that fontconfig puts in its place (Liberation Sans for Arial). The
// dialog lists only installed families: given one it does not list it opens on a default family, and given
// a family whose upright style is not called "Regular" (DejaVu Sans calls it "Book") it opens on the first
// style it lists. So the dialog is opened on the family and the style that actually draw the stored font,
// and its answer is read against what it opened on: what the user left alone keeps the stored value (the
// family name a job from another machine carries, a size of 10.5 points the dialog cannot show), what the
// user changed takes the dialog's value.
#include "platform/UserDialogs.h"

#include <QFont>
#include <QString>
#include <optional>

namespace platform {

// The installed style of `family` nearest to upright or slanted and bold or not as asked: the style the
// font system itself picks for that family when it has that weight and slant, else the one of the same
// weight (bold or not) first and the same slant next, the nearest weight among those. Empty only for a
// family with no styles.
QString fontDialogStyle(const QString& family, bool bold, bool italic);

// The font the dialog opens on for a stored font ("Arial" when the stored font names no family).
QFont fontDialogStart(const FontChoice& stored);

// The font to store when the dialog, opened on `opened`, was closed with OK on `chosen`. The bold and
// italic of `stored` are the ones the user asked for; the chosen family's nearest face of them keeps them.
FontChoice fontDialogResult(const FontChoice& stored, const QFont& opened, const QFont& chosen);

// When the user picks another family, the dialog looks for the old style's name among the new family's
// styles and falls back to the first one listed (from "Book" to "Bold", from "Regular" to "Oblique"). Given
// the dialog's font before and after a change and the weight and slant the user asks for, the font with
// the new family's nearest face of that weight and slant, or nullopt when the change kept the family or
// already shows that face.
std::optional<QFont> fontDialogKeepStyle(const QFont& before, const QFont& after, bool bold, bool italic);

} // namespace platform
