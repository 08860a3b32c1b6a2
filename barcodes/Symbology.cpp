// Symbology: names and families of the symbologies.
#include "barcodes/Symbology.h"

namespace Barcodes {

const char* getSymbologyName(Symbology symbology) {
    switch (symbology) {
        case SymbologyCode128: return "Code 128";
        case SymbologyGS1_128: return "GS1-128";
        case SymbologyCode39: return "Code 39";
        case SymbologyInterleaved2of5: return "Interleaved 2 of 5";
        case SymbologyEAN13: return "EAN-13";
        case SymbologyEAN8: return "EAN-8";
        case SymbologyUPCA: return "UPC-A";
        case SymbologyUPCE: return "UPC-E";
        case SymbologyQRCode: return "QR Code";
        case SymbologyDataMatrix: return "Data Matrix";
        case SymbologyPDF417: return "PDF417";
        case SymbologyAztec: return "Aztec";
        case SymbologyIntelligentMail: return "Intelligent Mail";
        case SymbologyRoyalMail4State: return "Royal Mail 4-state";
        case SymbologyMailmark: return "Mailmark";
        case SymbologyAustraliaPost: return "Australia Post";
        case SymbologyKIX: return "KIX";
        case SymbologyPOSTNET: return "POSTNET";
        case SymbologyPLANET: return "PLANET";
        default: return "unknown symbology";
    }
}

bool isTwoDimensional(Symbology symbology) {
    return symbology == SymbologyQRCode || symbology == SymbologyDataMatrix ||
           symbology == SymbologyPDF417 || symbology == SymbologyAztec;
}

bool isPostal(Symbology symbology) {
    return symbology >= SymbologyIntelligentMail && symbology <= SymbologyPLANET;
}

}  // namespace Barcodes
