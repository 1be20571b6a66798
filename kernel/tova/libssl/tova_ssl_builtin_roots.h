// The built-in root certificates, in their order, by the subject fields that
// name them ("KEY=value" parts joined by '|', each equal to one attribute of
// the subject). Both code lines take them from the system's trust store.
#pragma once

inline constexpr const char* kTovaBuiltInRootSubjects[] = {
    "O=VeriSign, Inc.|OU=Class 1 Public Primary Certification Authority",
    "O=VeriSign, Inc.|OU=Class 2 Public Primary Certification Authority",
    "O=VeriSign, Inc.|OU=Class 3 Public Primary Certification Authority",
    "O=Entrust.net|CN=Entrust.net Secure Server Certification Authority",
    "O=Entrust.net|OU=www.entrust.net/GCCA_CPS incorp. by ref. (limits liab.)",
    "O=Entrust.net|CN=Entrust.net Certification Authority (2048)",
    "O=RSA Data Security, Inc.|OU=Secure Server Certification Authority",
};
inline constexpr int kTovaBuiltInRoots = int(sizeof(kTovaBuiltInRootSubjects) / sizeof(kTovaBuiltInRootSubjects[0]));
