// The processor's vector register state before a long run of number formatting.
#pragma once

namespace common {

// Marks the upper halves of the wide vector registers clean. Libraries loaded by the GUI kit may
// leave them in use; while they are, every scalar floating-point instruction of the conversion
// waits on them, which makes the DXF output several times slower. No effect on processors
// without those registers.
void ClearVectorUpperState();

}  // namespace common
