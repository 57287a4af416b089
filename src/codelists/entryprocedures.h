#pragma once
// The code lists' windows that the main frame starts from its menu.

namespace codelists {

// Installs them into the shell's entry procedures (shell::installEntryProcedure):
// "Davčne stopnje" starts BrowseSFDDV, "Enote - dobavitelji (prenos med skladišči)"
// BrowseSFENPAR. Called once, before the frame is set up.
void installEntryProcedures();

}  // namespace codelists
