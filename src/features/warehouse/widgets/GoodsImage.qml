import QtQuick
import Stockmere

// The goods image view under the names the goods lists use.
GoodsImageView {
    property string kind
    property string name
    property int decodeSize: 200

    goodsKind: kind
    goodsName: name
    cacheWidth: decodeSize
}
