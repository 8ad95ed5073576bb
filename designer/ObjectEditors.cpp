/*
 * Forwards the object editor interface to the barcode, permit and indicia dialogs, using the main
 * window as their parent. Drawing goes through that window's current document, fetched on each
 * call.
 */
#include "designer/ObjectEditors.h"

#include "designer/frmDocument.h"
#include "designer/frmMorvelant.h"
#include "document/AppState.h"
#include "objects/frmBarcode.h"
#include "objects/frmIndicia.h"
#include "objects/frmPermit.h"
#include "objects/modInstallFont.h"

void ObjectEditors::InstallBarcodeFonts() { modInstallFont::InstallBarcodeFonts(); }

void ObjectEditors::doDisplay(int barcodeIndex)
{
    // Slots run from 0 to 2; another index draws nothing.
    if (barcodeIndex < 0 || barcodeIndex > 2) return;
    frmBarcode::doDisplay(m_state, *m_window.document()->pBarcode(barcodeIndex), barcodeIndex);
}

void ObjectEditors::DrawPermit()
{
    // Does nothing while the main window has no document, so an early call is harmless.
    if (frmDocument* d = m_window.document()) d->drawPermit();
}

void ObjectEditors::barcodePopUp(int barcodeIndex) { frmBarcode::popUp(m_state, barcodeIndex, &m_window); }

// Both dialogs change their record only with OK; the design window then shows what was chosen.
void ObjectEditors::showPermit()
{
    if (ShowPermitDialog(m_state, &m_window))
        if (frmDocument* d = m_window.document()) d->drawPermit();
}

void ObjectEditors::showIndicia()
{
    if (ShowIndiciaDialog(m_state, &m_window))
        if (frmDocument* d = m_window.document()) d->drawIndicia();
}
