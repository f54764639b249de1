#pragma once

#include <QString>

namespace kestrove::DataRoot {

// The one folder under which every stored file lives (default <GenericDataLocation>/Kestrove).
// Tests point it at a temporary folder.
QString path();
void setPath(const QString& folder);
void reset(); // back to the default location

// Absolute path of a file or folder name under the root; does not create anything.
QString file(const QString& name);

// Creates the root (and the named sub-folder, when given) on demand; empty on failure.
QString ensureFolder(const QString& subfolder = {});

} // namespace kestrove::DataRoot
