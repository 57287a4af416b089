#pragma once
// The product pickers, the stock-card choice and the marker lists of products:
// registered with the shell by name, so that the main frame starts them and the
// windows of other parts call them without knowing this part.

namespace products {

// Entry procedures: IzborKarticaArtikla ("Kartica izdelka", "KARTICA"). Window
// procedures: SelectARTIKLI (the stock and turnover option windows' picker).
void installProductWindows();

}  // namespace products
