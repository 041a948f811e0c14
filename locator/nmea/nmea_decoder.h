#pragma once
// Decoding of one framed NMEA 0183 sentence ("$" through "*", zero-terminated, no
// checksum, no line end) into the process-wide NmeaRecord, and the position snapshot.
#include <cstddef>

// Routes the sentence to its parser by its first six characters ("$GPGGA", ...), or keeps
// it as the other-sentence text. Takes the record lock while it stores.
void DecodeNmeaSentence(const char* sentence);

// Copies the current position out of the record under its lock. Each destination is
// optional (nullptr: not wanted). Latitude and longitude come from the latest GGA, signed
// by its hemisphere letters; fixValid is true exactly when the latest RMC status is 'A'.
void GetNmeaPosition(double* latitude, double* longitude, bool* fixValid);

// The parsers: each takes the whole sentence from its "$" and stores into its own group.
void ParseGga(const char* sentence);
void ParseRmc(const char* sentence);
void ParseGll(const char* sentence);
void ParseGsa(const char* sentence);
void ParseGsv(const char* sentence);
void ParseVtg(const char* sentence);
void ParseZda(const char* sentence);
void KeepOtherSentence(const char* sentence);

// Length of the field that starts at `field`: characters up to the first zero byte, '*'
// or ',', at most 20.
std::size_t NmeaFieldLength(const char* field);

// ddmm.mmmm / dddmm.mmmm as decimal degrees (unsigned magnitude); "" gives 0.0.
double NmeaDegrees(const char* text);
