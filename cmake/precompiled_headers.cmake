# Headers that nearly every source includes, parsed once per target instead of once per source:
# under the sanitizers at -O0, reading Qt, QCoro and GoogleTest is most of a small source's
# compile time. Only outside headers belong here: one of ours would rebuild every source that
# shares the list whenever it changed.
set(KESTROVE_PCH_CORE
  <algorithm> <chrono> <functional> <memory> <optional> <utility> <vector>
  <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QJsonArray> <QJsonDocument>
  <QJsonObject> <QList> <QObject> <QPointer> <QSet> <QString> <QStringList> <QTimeZone> <QTimer>
  <QUrl> <QVariant> <QCoro/QCoroTask>)
set(KESTROVE_PCH_APP ${KESTROVE_PCH_CORE}
  <QLocale> <QVariantList> <QVariantMap> <QQmlEngine> <QtQml/qqmlregistration.h>)
set(KESTROVE_PCH_TESTS ${KESTROVE_PCH_CORE} <gtest/gtest.h> <gmock/gmock.h>)
set(KESTROVE_PCH_APP_TESTS ${KESTROVE_PCH_APP} <gtest/gtest.h> <gmock/gmock.h> <QQuickItem> <QQuickWindow>
  <QSignalSpy>)
