import QtWebEngine
import Kestrove.Shell

// The profile ToolStore.profile holds.
WebEngineProfile {
    storageName: "WebTools"
    offTheRecord: false
    persistentStoragePath: ToolStore.folder
    cachePath: ToolStore.folder + "/Cache"
    persistentCookiesPolicy: WebEngineProfile.ForcePersistentCookies
    httpUserAgent: ToolStore.userAgent
}
