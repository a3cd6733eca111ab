// The choice of the reserve setup (reserve design file) that the reserve calculation uses.
#pragma once

namespace pitdesign {

// Dialog 20032: one radio button per setup, named by its design file's title or
// "(Not Available)" and disabled when the file is missing; OK takes the selected setup into
// the answer set's CurrentReserveSetup, Cancel keeps the one it had before.
void ReserveSetup();

}  // namespace pitdesign
