import QtQuick
import QtQuick.Layouts
import Kestrove.Design
import Kestrove.Controller
import Kestrove.Builder

// The six sections of a priced deal: the car, its cover, the bundles, single products and plates,
// the adjustments, and the total.
ColumnLayout {
    id: sections

    property SessionViewModel session
    property BuilderModel builder

    spacing: 14

    VehicleCard {
        objectName: "vehicleCard"
        builder: sections.builder
    }
    CoverCard {
        objectName: "coverCard"
        session: sections.session
        builder: sections.builder
    }
    BundlesCard {
        objectName: "bundlesCard"
        session: sections.session
        builder: sections.builder
    }
    SinglesCard {
        objectName: "singlesCard"
        session: sections.session
        builder: sections.builder
    }
    AdjustmentsCard {
        objectName: "adjustmentsCard"
        session: sections.session
        builder: sections.builder
    }
    TotalCard {
        objectName: "totalCard"
        builder: sections.builder
    }
}
