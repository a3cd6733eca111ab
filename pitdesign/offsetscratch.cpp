/*
 * Hands each thread its own scratch, built on its first call there and kept until the thread ends.
 */
#include "pitdesign/offsetscratch.h"

namespace pitdesign {

OffsetScratch& OffsetScratch::mine() {
  static thread_local OffsetScratch scratch;
  return scratch;
}

}  // namespace pitdesign
