#pragma once
// A drawing target that is a printer: pages, the document, and the page settings of the printer.
//
// Coordinates start at the top-left corner of the printable area. Page settings a driver may refuse
// raise VbError (380 a refused value, 482 a printer failure, 484 no printer) and leave the old value.
#include "render/DrawingTarget.h"

#include <QRectF>

class QTextDocument;

class IPrinterTarget : public virtual IDrawingTarget {
public:
    // Ends the page; the next one begins when something is drawn on it.
    virtual void NewPage() = 0;
    // Ends the document (no document when nothing was drawn); CurrentX and CurrentY go back to 0.
    virtual void EndDoc() = 0;
    // Abandons the document: nothing of it is printed.
    virtual void KillDoc() = 0;
    virtual QString DeviceName() const = 0;

    // Windows paper code (1 Letter, 9 A4, 20 #10 envelope, ...; 256 a user size set by Width and Height).
    virtual int PaperSize() const = 0;
    virtual void setPaperSize(int code) = 0;
    // Page width and height in twips, as the orientation turns them.
    virtual double Width() const = 0;
    virtual void setWidth(double twips) = 0;
    virtual double Height() const = 0;
    virtual void setHeight(double twips) = 0;
    // 1 portrait, 2 landscape.
    virtual int Orientation() const = 0;
    virtual void setOrientation(int orientation) = 0;
    // A user size (256) as the page lies in the given orientation: Width and Height then read back
    // width and height.
    virtual void setUserSize(double width, double height, int orientation) = 0;
    // Windows bin code (1 upper ... 7 automatic, 15 form source).
    virtual int PaperBin() const = 0;
    virtual void setPaperBin(int bin) = 0;
    // Dots per inch, or -1 draft to -4 high.
    virtual int PrintQuality() const = 0;
    virtual void setPrintQuality(int quality) = 0;

    // The rich text laid out into a rectangle given in twips from the printable area's corner, cut at
    // its bottom (an empty rectangle shows none of it); false when the target could not draw it.
    virtual bool PrintRichText(const QTextDocument& document, const QRectF& twips) = 0;
};
