# Prints the first-level subdivisions of Natural Earth 1:50m (the object
# states50 of Debian's r-cran-rnaturalearthdata) as ring-array JSON on
# standard output: every ring of every feature, in the package's order,
# [longitude, latitude] pairs with ten decimals. build.js rounds and
# simplifies them. Needs only R and the package (scripts/bootstrap --geodata).
suppressMessages(library(rnaturalearthdata))
data(states50, envir = environment())
rings <- character(0)
for (feature in states50@polygons) {
  for (polygon in feature@Polygons) {
    xy <- polygon@coords
    pairs <- sprintf("[%.10f,%.10f]", xy[, 1], xy[, 2])
    rings <- c(rings, paste0("[", paste(pairs, collapse = ","), "]"))
  }
}
cat("[", paste(rings, collapse = ",\n"), "]\n", sep = "")
