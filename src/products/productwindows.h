#pragma once
// The product pickers, the stock-card choice and the marker lists of products:
// registered with the shell by name, so that the main frame starts them and the
// windows of other parts call them without knowing this part.

namespace products {

// Entry procedures: IzborKarticaArtikla ("Kartica izdelka", "KARTICA"),
// BrowseARTIKLI_Izbira ("NALEPKE") and BrowseARTIKLIVsebina (started by the product
// list's F8: shell::startWindow with shell::installedProcedure). Window procedures:
// SelectARTIKLI (the stock and turnover option windows' picker) and OknoGrupeArtikli
// (the document line forms' picker of a group's products).
void installProductWindows();

}  // namespace products
