#pragma once

// The menu command "Nach Aktualisierungen suchen...": fetch the version page, then show the
// update dialog, or say in German why the check failed.
namespace UpdateCheck {
void run();
}
