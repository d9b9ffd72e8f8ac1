#include "app/start_up.h"

#include <QApplication>

#include "app/form1.h"
#include "common/platform.h"

namespace kestrix::app {

TForm1* Form1 = nullptr;

int RunKestrix(Platform& platform, const QString& pack) {
  IgnoreFileSizeSignal();
  KeepFreedBuffersForReuse();
  Platform* const previous_platform = SetPlatform(&platform);
  {
    TForm1 form;
    Form1 = &form;
    form.show();
    if (!pack.isEmpty()) {
      QMetaObject::invokeMethod(
          &form, [&form, pack] { form.OpenPack(pack); }, Qt::QueuedConnection);
    }
    QApplication::exec();
    Form1 = nullptr;
  }
  SetPlatform(previous_platform);
  return 0;
}

}  // namespace kestrix::app
