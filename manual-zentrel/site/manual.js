// Marks the link of the page being read in the navigation bar.
document.querySelectorAll("nav a").forEach(function (a) {
  if (a.href === location.href.split("#")[0]) a.setAttribute("aria-current", "page");
});
