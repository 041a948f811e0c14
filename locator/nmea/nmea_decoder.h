#pragma once
// Decoding of one framed NMEA 0183 sentence ("$" through "*", zero-terminated, no
// checksum, no line end) into the process-wide NmeaRecord, and the position snapshot.
#include <cstddef>

#include "locator/nmea/nmea_record.h"

// Routes the sentence to its parser by its first six characters ("$GPGGA", ...), or keeps
// it as the other-sentence text, and hands it the record's group while it holds the record
// lock.
void DecodeNmeaSentence(const char* sentence);

// Copies the current position out of the record under its lock. Each destination is
// optional (nullptr: not wanted). Latitude and longitude come from the latest GGA, signed
// by its hemisphere letters; fixValid is true exactly when the latest RMC status is 'A'.
void GetNmeaPosition(double* latitude, double* longitude, bool* fixValid);

// The parsers: each takes the whole sentence from its "$" and stores into the group it is
// given, and only there.
void ParseGga(const char* sentence, NmeaGgaGroup& gga);
void ParseRmc(const char* sentence, NmeaRmcGroup& rmc);
void ParseGll(const char* sentence, NmeaGllGroup& gll);
void ParseGsa(const char* sentence, NmeaGsaGroup& gsa);
void ParseGsv(const char* sentence, NmeaGsvGroup& gsv);
void ParseVtg(const char* sentence, NmeaVtgGroup& vtg);
void ParseZda(const char* sentence, NmeaZdaGroup& zda);
// Stores the sentence's first 261 characters, terminated, as the other-sentence text.
void KeepOtherSentence(const char* sentence, NmeaOtherSentenceText& text);

// Length of the field that starts at `field`: characters up to the first zero byte, '*'
// or ',', at most 20.
std::size_t NmeaFieldLength(const char* field);
