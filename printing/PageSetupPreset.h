#pragma once
// Qt's page-setup dialog opens on a queue's default paper (or on Letter for a size it has no name for),
// whatever page its printer was given. These put the given page in its controls before the user sees
// them, and tell whether OK handed back the page it opened on.
class QPageLayout;
class QPageSetupDialog;

namespace printing {

// The paper of `layout` selected in the dialog (a size the list does not name as its custom size), and
// its orientation.
void showPageInSetup(QPageSetupDialog& dialog, const QPageLayout& layout);

// The same sheet lying the same way, to the whole point the dialog works in: OK on an unchanged dialog
// hands back the size rounded to its units, or as the named paper of the same sides.
bool samePage(const QPageLayout& a, const QPageLayout& b);

} // namespace printing
