// SPDX-License-Identifier: MIT
// Writes a realistic KML file of about the size asked for: folders of placemarks with names in
// several languages, CDATA descriptions, extended data, points and gx:Track elements.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char* const kNames[] = {"Café de la Gare", "Zürich HB", "Señora Lucía's bakery", "Fjällstugan",
                              "Ponte São João",  "Old mill",  "Crossroads 12",         "Øresund view"};

void WritePlacemark(std::FILE* out, unsigned long n)
{
    const double lon = -9.5 + (n % 1000) * 0.013, lat = 38.7 + (n % 777) * 0.007;
    std::fprintf(out,
                 "      <Placemark id=\"p%lu\">\n"
                 "        <name>%s %lu</name>\n"
                 "        <description><![CDATA[<p>Stop <b>%lu</b> &amp; notes: open 08:00-18:00</p>]]></description>\n"
                 "        <styleUrl>#stop</styleUrl>\n"
                 "        <ExtendedData>\n"
                 "          <Data name=\"elevation\"><value>%lu</value></Data>\n"
                 "          <Data name=\"visited\"><value>%s</value></Data>\n"
                 "        </ExtendedData>\n",
                 n, kNames[n % 8], n, n, 100 + n % 900, n % 3 ? "yes" : "no");
    if (n % 10 == 0) {
        std::fputs("        <gx:Track>\n", out);
        for (int i = 0; i < 5; ++i) {
            std::fprintf(out,
                         "          <when>2024-05-%02dT10:%02d:00Z</when>\n"
                         "          <gx:coord>%.5f %.5f %d</gx:coord>\n",
                         1 + static_cast<int>(n % 28), i * 7, lon + i * 0.001, lat + i * 0.001, 40 + i);
        }
        std::fputs("        </gx:Track>\n", out);
    } else {
        std::fprintf(out, "        <Point><coordinates>%.6f,%.6f,0</coordinates></Point>\n", lon, lat);
    }
    std::fputs("      </Placemark>\n", out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: generate_kml OUTPUT SIZE_MB\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    const long target = std::atol(argv[2]) * 1024L * 1024L;
    std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<kml xmlns=\"http://www.opengis.net/kml/2.2\" xmlns:gx=\"http://www.google.com/kml/ext/2.2\">\n"
               "  <Document>\n    <name>Benchmark</name>\n    <!-- generated -->\n",
               out);
    unsigned long n = 0;
    while (std::ftell(out) < target) {
        std::fprintf(out, "    <Folder>\n      <name>Day %lu</name>\n      <open>1</open>\n", n / 100);
        for (int i = 0; i < 100; ++i) {
            WritePlacemark(out, n++);
        }
        std::fputs("    </Folder>\n", out);
    }
    std::fputs("  </Document>\n</kml>\n", out);
    return std::fclose(out) == 0 ? 0 : 1;
}
