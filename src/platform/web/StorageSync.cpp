#include "platform/core/StorageSync.h"

#include <emscripten.h>

namespace SnapOpen::engine {

void StorageSync::AfterWrite() {
  // One copy to IndexedDB at a time; writes made while one runs are taken by one more.
  EM_ASM({
    const sync = () => {
      Module.saveSync = 'running';
      FS.syncfs(false, (error) => {
        if (error) console.error('saving to IndexedDB failed', error);
        const again = Module.saveSync === 'again';
        Module.saveSync = again ? 'running' : 'idle';
        if (again) sync();
        else if (Module.onSaved) Module.onSaved();
      });
    };
    if (Module.saveSync === 'running' || Module.saveSync === 'again') Module.saveSync = 'again';
    else sync();
  });
}

}  // namespace SnapOpen::engine
