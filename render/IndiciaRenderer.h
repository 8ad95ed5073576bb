#pragma once
// The Canadian indicia: the mailing type's picture stretched over the indicia box and the customer
// number printed where the forms database puts it. The canvas and the print run draw it with the same
// function.
#include "document/DesignModel.h"
#include "document/IndiciaForms.h"

#include <functional>

class IDrawingTarget;

namespace render {

// What one drawing of the indicia needs besides the target.
struct IndiciaDrawing {
    indicia::IndiciaForms* forms = nullptr;
    ::IndiciaRecord record;
    // The indicia box: its size is the indicia's, and the number's width is measured on it.
    IDrawingTarget* indiciaBox = nullptr;
    // The language drawn: the record's, or the stored indicia language when the record has none.
    QString language;
    // The name whose picture stands in when the mailing type has none in the language: the
    // "Addressed Admail" text of the user-interface language.
    QString fallbackName;
    // On paper a missing file raises an error naming it; on the canvas a placeholder is drawn and the
    // message goes to report, once per file in a program run.
    bool onPaper = false;
    std::function<void(const QString& message)> report;
};

// The number's point size for an indicia this many twips high: in proportion, 8 points at 1133 twips,
// rounded half to even, never below 8.
int IndiciaFontSize(double heightTwips);

// Draws the indicia with its top at the target's CurrentY and its left edge at left (both in the
// indicia box's unit). A mailing type the database does not hold draws nothing.
void RenderIndicia(IDrawingTarget& target, float left, const IndiciaDrawing& drawing);

// The indicia on its own box: cleared, drawn from the box's top.
void DrawIndicia(const IndiciaDrawing& drawing);

// True the first time a missing or unreadable file (or a mailing type without a picture, keyed by the
// caller) comes up in a program run, and never again for it: the canvas and the indicia dialog share
// it, so the user hears of a missing file once.
bool FirstIndiciaReport(const QString& key);
// The key of a picture that could not be had: its file, or the database and the mailing type when the
// database names no picture for it.
QString MissingPictureKey(const indicia::IndiciaForms& forms, const indicia::FormPicture& picture, const QString& mailType);

// Forgets which files were reported, so the next failure is reported again (a new program run).
void ForgetIndiciaReports();

} // namespace render
