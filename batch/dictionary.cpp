// zephran dictionary (in progress).
#include "batch/batch_internal.h"

namespace batch {

int run_dictionary(const Options& o) {
  fail(o, "not built yet");
  return kFileError;
}

}  // namespace batch
