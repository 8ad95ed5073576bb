#include "designer/ObjectEditors.h"

#include "designer/frmDocument.h"
#include "designer/frmMorvelant.h"
#include "document/AppState.h"
#include "objects/frmBarcode.h"
#include "objects/modInstallFont.h"

void ObjectEditors::InstallBarcodeFonts() { modInstallFont::InstallBarcodeFonts(); }

void ObjectEditors::doDisplay(int barcodeIndex)
{
    if (barcodeIndex < 0 || barcodeIndex > 2) return;
    frmBarcode::doDisplay(m_state, *m_window.document()->pBarcode(barcodeIndex), barcodeIndex);
}

void ObjectEditors::DrawPermit()
{
    if (frmDocument* d = m_window.document()) d->drawPermit();
}
